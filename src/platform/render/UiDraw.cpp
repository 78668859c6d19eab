/*
 * Holds one unowned interface source pointer, null until set; each call replaces it.
 */
#include "platform/render/UiDraw.h"

namespace platform {
namespace {
UiSource* g_source = nullptr;
}
void SetUiSource(UiSource* source) { g_source = source; }
UiSource* GetUiSource() { return g_source; }
}  // namespace platform
