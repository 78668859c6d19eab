/* The browser build's SDL2 without its 2D drawing. SDL's window code can stand in a texture of a 2D
 * renderer for a window's pixel surface, and converts a picture's pixels for a window icon or a
 * colour cursor; the game does neither (it draws with its own OpenGL ES renderer and keeps the
 * system's cursor). cmake/Web.cmake points those calls of SDL_video.c, SDL_mouse.c and
 * SDL_emscriptenmouse.c here, so that the renderers, the pixel converters and the blitters under
 * them (a third of SDL's code) drop out of the program. Each says that it is not there. */
#include "SDL.h"

static int axe_none(const char *what)
{
    return SDL_SetError("%s is not part of this game's SDL", what);
}

int AxeSdlNone_GetNumRenderDrivers(void) { return 0; }

int AxeSdlNone_GetRenderDriverInfo(int index, SDL_RendererInfo *info)
{
    (void)index;
    (void)info;
    return axe_none("2D rendering");
}

SDL_Renderer *AxeSdlNone_CreateRenderer(SDL_Window *window, int index, Uint32 flags)
{
    (void)window;
    (void)index;
    (void)flags;
    axe_none("2D rendering");
    return NULL;
}

int AxeSdlNone_GetRendererInfo(SDL_Renderer *renderer, SDL_RendererInfo *info)
{
    (void)renderer;
    (void)info;
    return axe_none("2D rendering");
}

SDL_Texture *AxeSdlNone_CreateTexture(SDL_Renderer *renderer, Uint32 format, int access, int w, int h)
{
    (void)renderer;
    (void)format;
    (void)access;
    (void)w;
    (void)h;
    axe_none("2D rendering");
    return NULL;
}

int AxeSdlNone_UpdateTexture(SDL_Texture *texture, const SDL_Rect *rect, const void *pixels, int pitch)
{
    (void)texture;
    (void)rect;
    (void)pixels;
    (void)pitch;
    return axe_none("2D rendering");
}

int AxeSdlNone_RenderSetViewport(SDL_Renderer *renderer, const SDL_Rect *rect)
{
    (void)renderer;
    (void)rect;
    return axe_none("2D rendering");
}

int AxeSdlNone_RenderCopy(SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *src, const SDL_Rect *dst)
{
    (void)renderer;
    (void)texture;
    (void)src;
    (void)dst;
    return axe_none("2D rendering");
}

void AxeSdlNone_RenderPresent(SDL_Renderer *renderer) { (void)renderer; }
void AxeSdlNone_DestroyTexture(SDL_Texture *texture) { (void)texture; }
void AxeSdlNone_DestroyRenderer(SDL_Renderer *renderer) { (void)renderer; }

SDL_Surface *AxeSdlNone_ConvertSurfaceFormat(SDL_Surface *src, Uint32 format, Uint32 flags)
{
    (void)src;
    (void)format;
    (void)flags;
    axe_none("converting pictures");
    return NULL;
}
