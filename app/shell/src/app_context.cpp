/*
 * Gathers the build's compile-time settings, the embedded assets and a drawn icon into the one
 * AppContext the shell runs from. The page's origin and address are chosen in the same branch, so
 * they agree.
 */
#include "shell/app_context.hpp"

#include <algorithm>

#include "build_settings.hpp"
#include "shell/icon.hpp"
#include "shell/origin.hpp"

namespace shell {

AppContext build_app_context(EmbeddedAssets assets) {
    AppContext context;
    context.identity = {"Veldrin", VELDRIN_VERSION, "com.brenhold.veldrin", "veldrin"};
    context.window.title = context.identity.product_name;
    context.updater.endpoint = VELDRIN_UPDATE_ENDPOINT;
    context.updater.pubkey = VELDRIN_UPDATE_PUBKEY;
    context.updater.current_version = context.identity.version;
    context.updater.system_package = VELDRIN_SYSTEM_PACKAGE != 0;
    context.update_domain = VELDRIN_UPDATE_DOMAIN;
    context.assets = assets;
    // A size of 32 gives 32 * 32 * 4 = 4096 bytes, which context.icon must have room for:
    // std::copy checks no bounds.
    const auto icon = draw_app_icon(32);
    std::copy(icon.begin(), icon.end(), context.icon.begin());
    if (VELDRIN_DEV_SERVER) {
        context.page_origin = kDevServerOrigin;
        context.page_url = std::string(kDevServerOrigin) + "/";
    } else {
        context.page_origin = kAppOrigin;
        context.page_url = kAppPage;
    }
    return context;
}

} // namespace shell
