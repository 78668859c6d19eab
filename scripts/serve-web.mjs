#!/usr/bin/env node
// Serves the browser build (build/web) over HTTP: only the site's own files, compressed with
// brotli or gzip when the browser takes them, the game's files (whose addresses carry the build's
// name) cached for good, the page and its service worker asked for anew on every visit.
//
//   node scripts/serve-web.mjs [--dir build/web] [--host 0.0.0.0] [--port 8080]
//
// Also a module: startServer({dir, host, port}) resolves to {server, url, sent} (port 0: any free
// port); sent lists every answer: {path, status, bytes}.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { join, resolve, dirname } from 'node:path';
import { networkInterfaces } from 'node:os';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';
import { createHash } from 'node:crypto';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
// The site: these names and nothing else in the folder (which also holds the build's own files).
const SITE = /^\/(index\.html|page\.js|sw\.js|axeoar\.(js|wasm|data)|manifest\.webmanifest|icons\/icon-\d+\.png)$/;

export async function startServer({ dir, host = '127.0.0.1', port = 0, quiet = true } = {}) {
  const root = resolve(dir);
  const packed = new Map();  // path -> {mtime, raw, etag, br, gz}
  const sent = [];

  async function load(path) {
    const file = join(root, path);
    const info = await stat(file);
    const hit = packed.get(path);
    if (hit && hit.mtime === info.mtimeMs) return hit;
    const raw = await readFile(file);
    // Compressed once per version of the file, quickly (bench/web measures the smallest sizes);
    // huge files (a debugging build) go as they are.
    const small = raw.length <= 16 << 20;
    const entry = {
      mtime: info.mtimeMs,
      raw,
      etag: '"' + createHash('sha256').update(raw).digest('base64url').slice(0, 22) + '"',
      br: small ? brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 5 } }) : null,
      gz: small ? gzipSync(raw, { level: 6 }) : null,
    };
    packed.set(path, entry);
    return entry;
  }

  const server = createServer(async (req, res) => {
    const started = Date.now();
    let status = 200;
    try {
      const url = new URL(req.url, 'http://localhost');
      const path = url.pathname === '/' ? '/index.html' : url.pathname;
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        status = 405;
      } else if (!SITE.test(path)) {
        status = 404;
      }
      if (status !== 200) {
        res.writeHead(status, { 'Content-Type': 'text/plain' }).end(status === 404 ? 'not found\n' : 'GET only\n');
        return;
      }
      const entry = await load(path.slice(1));
      const ext = path.slice(path.lastIndexOf('.'));
      const accepts = String(req.headers['accept-encoding'] || '');
      const headers = {
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': url.searchParams.has('v') ? 'public, max-age=31536000, immutable' : 'no-cache',
        'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
        'ETag': entry.etag,
      };
      // A file asked for anew that has not changed is not sent again.
      if (String(req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(entry.etag)) {
        status = 304;
        res.writeHead(304, headers).end();
        return;
      }
      let bytes = entry.raw;
      if (entry.br && /\bbr\b/.test(accepts)) { bytes = entry.br; headers['Content-Encoding'] = 'br'; }
      else if (entry.gz && /\bgzip\b/.test(accepts)) { bytes = entry.gz; headers['Content-Encoding'] = 'gzip'; }
      headers['Content-Length'] = bytes.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : bytes);
      if (req.method !== 'HEAD') sent.push({ path, status: 200, bytes: bytes.length });
    } catch (e) {
      status = e && e.code === 'ENOENT' ? 404 : 500;
      if (!res.headersSent) res.writeHead(status, { 'Content-Type': 'text/plain' });
      res.end(status === 404 ? 'not built yet\n' : 'server error\n');
    } finally {
      if (!quiet) console.log(`${req.method} ${req.url} ${status} ${Date.now() - started} ms`);
    }
  });
  // Everything is read and compressed before the first visitor comes.
  for (const name of ['index.html', 'page.js', 'sw.js', 'axeoar.js', 'axeoar.wasm', 'axeoar.data', 'manifest.webmanifest']) {
    await load(name).catch(() => {});
  }
  await new Promise((ok, no) => { server.once('error', no); server.listen(port, host, ok); });
  const bound = server.address();
  const shown = host === '0.0.0.0' || host === '::' ? '127.0.0.1' : host;
  return { server, url: `http://${shown}:${bound.port}/`, sent };
}

async function main() {
  const args = process.argv.slice(2);
  const opt = { dir: join(dirname(fileURLToPath(import.meta.url)), '..', 'build', 'web'), host: '0.0.0.0', port: 8080 };
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    if ((a === '--dir' || a === '--host' || a === '--port') && i + 1 < args.length) opt[a.slice(2)] = args[++i];
    else { console.error('usage: serve-web.mjs [--dir DIR] [--host HOST] [--port PORT]'); process.exit(2); }
  }
  const port = Number(opt.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) { console.error(`serve-web: no port '${opt.port}'`); process.exit(2); }
  const { url } = await startServer({ dir: opt.dir, host: opt.host, port, quiet: false });
  console.log(`serving ${opt.dir} on ${url}`);
  if (opt.host === '0.0.0.0') {
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`  a phone on the same network: http://${a.address}:${new URL(url).port}/`);
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((e) => { console.error(`serve-web: ${e.message}`); process.exit(1); });
}
