#include "engine/context.h"

#include <new>

#include "engine/core/pool.h"

namespace engine {
namespace {
Context* current = nullptr;
alignas(Context) unsigned char storage[sizeof(Context)];
}  // namespace

Context& Ctx() {
  if (!current) current = new (storage) Context();
  return *current;
}

void ResetContext() {
  if (current) {
    HiiState& hii = current->hii;
    ForgetPackageLanguages();
    FreeLanguageList();
    FreeTextWidthCache();
    FreePool(hii.cached_platform_language);
    ReleaseSetupTables();
    FreeTextScreenBuffers();
    FreeVariableCache();
    FreeWorkingCache();
    FreeDefaultsCaches();
    FreePool(current->variables.saved_language.data);
    ClearVisitedPages();
    FreeHealthNodes();
    FreePool(current->browser.send_form.handles);
    current->~Context();
    current = nullptr;
  }
  Ctx();
}

}  // namespace engine
