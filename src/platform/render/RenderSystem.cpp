#include "RenderSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <vector>

namespace updraft {
namespace {

struct PassEntry {
    std::string name;
    int order;
    RenderSystem::Pass pass;
};

std::vector<PassEntry>& passes() {
    static std::vector<PassEntry> list;
    return list;
}

// Lists every frame fills again: kept, so that steady frames allocate nothing.
struct FrameLists {
    std::vector<Camera*> cameras;
    std::vector<Rect> views;
    std::vector<Ref<Renderer>> changed;
    std::vector<Renderer*> seen;
    std::vector<PixelRect> opaque;
};

FrameLists& frameLists() {
    static FrameLists lists;
    return lists;
}

// The clear colour when no camera draws.
constexpr Color emptyScreen = Color::fromHex(0x000E3F);
// How far the letterbox's bars lean from the sky towards that navy.
constexpr float letterboxShade = 0.22f;

// Sorting order wins whatever the depth: order 0 at z -5 is drawn before order 1 at z 10. Serials
// differ between renderers, so no two of them tie.
bool drawsBefore(const Renderer* a, const Renderer* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    float za = a->transform().position().z, zb = b->transform().position().z;
    if (za != zb) return za > zb;
    return a->serial() < b->serial();
}

// True when the opaque areas, stacked rows that each span the whole width, leave no pixel of
// the screen uncovered (areas that span less are left out: the test may say no, never
// wrongly yes).
bool coversScreen(std::vector<PixelRect>& areas, Vec2 pixels) {
    const int width = static_cast<int>(pixels.x), height = static_cast<int>(pixels.y);
    std::erase_if(areas, [&](const PixelRect& a) { return a.x > 0 || a.x + a.width < width || a.height <= 0; });
    std::sort(areas.begin(), areas.end(), [](const PixelRect& a, const PixelRect& b) { return a.y < b.y; });
    int reached = 0; // rows [0, reached) are covered
    for (const PixelRect& a : areas) {
        if (a.y > reached) break;
        reached = std::max(reached, a.y + a.height);
    }
    return reached >= height;
}

} // namespace

void RenderSystem::drawWorld(DrawContext& context) {
    std::vector<Camera*>& cameras = frameLists().cameras;
    Camera::allCameras(cameras);
    if (cameras.empty()) {
        context.clear(emptyScreen);
        return;
    }
    std::vector<Renderer*>& seen = frameLists().seen;
    for (Camera* camera : cameras) {
        WorldView view = WorldView::of(*camera);
        bool wholeScreen = camera->viewport() == Rect{0, 0, 1, 1};
        if (!wholeScreen) context.setClip(view.screen);
        seen.clear();
        for (Renderer* r : Renderer::enabledRenderers())
            if (!r->isBeingDestroyed() && overlaps(r->worldBounds(), view.world)) seen.push_back(r);
        // The serial breaks every tie: a plain sort gives the stable order without a buffer.
        std::sort(seen.begin(), seen.end(), drawsBefore);
        if (camera->clearsBackground()) {
            if (wholeScreen) {
                // Opaque pictures over the whole screen (the sky) replace every pixel anyway.
                std::vector<PixelRect>& opaque = frameLists().opaque;
                opaque.clear();
                for (Renderer* r : seen) opaque.push_back(r->opaqueArea(context, view));
                if (!coversScreen(opaque, context.pixelSize())) context.clear(camera->backgroundColor());
            } else {
                context.fillRect(view.screen, camera->backgroundColor());
            }
        }
        for (Renderer* r : seen) {
            try {
                r->draw(context, view);
            } catch (const std::exception& e) {
                if (!r->drawFailed)
                    logLine(r->typeName() + " on \"" + r->gameObject().name() + "\": draw failed: " + e.what());
                r->drawFailed = true;
            }
        }
        if (!wholeScreen) context.setClip(std::nullopt);
    }
}

void RenderSystem::addPass(std::string name, int order, Pass pass) {
    // Removing first makes a repeated name a replacement. upper_bound then places the pass after
    // those of equal order: with orders 0 and 1000 in the list, a new 1000 goes last and a 500
    // between them.
    removePass(name);
    auto& list = passes();
    auto at = std::upper_bound(list.begin(), list.end(), order, [](int o, const PassEntry& e) { return o < e.order; });
    list.insert(at, PassEntry{std::move(name), order, std::move(pass)});
}

void RenderSystem::removePass(std::string_view name) {
    std::erase_if(passes(), [&](const PassEntry& e) { return e.name == name; });
}

RenderSystem::RenderSystem() {
    instance = this;
    addPass("World", worldPassOrder, drawWorld);
}

RenderSystem::~RenderSystem() {
    // A system created later may have taken the slot, and its pointer must stay.
    if (instance == this) instance = nullptr;
}

bool RenderSystem::saveScreenshot(const std::filesystem::path& file) {
    Display* display = Display::current();
    if (!display) {
        logLine("screenshot " + file.string() + " not written: no display is open");
        return false;
    }
    SDL_Renderer* renderer = display->renderer();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The surface is tested first because the read needs its pixels; SDL reports success as 0.
    bool ok = shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // Opaque, whatever the clear colour's alpha was.
        for (int y = 0; y < h; ++y) {
            // Rows are stepped by pitch, which may be more than w * 4 bytes. In RGBA32 the alpha
            // is the fourth byte of each pixel, whatever the machine's byte order.
            auto* row = static_cast<uint8_t*>(shot->pixels) + y * shot->pitch;
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
        // An error in creating the folders is not reported here; if the folder is missing, saving
        // the PNG fails and that is logged.
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
    }
    if (ok)
        logLine("screenshot written to " + file.string());
    else
        logLine("screenshot " + file.string() + " not written: " + SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

void RenderSystem::updateVisibility() {
    FrameLists& lists = frameLists();
    std::vector<Rect>& views = lists.views;
    views.clear();
    Camera::allCameras(lists.cameras);
    for (Camera* camera : lists.cameras) views.push_back(camera->viewBounds());
    // Collect first: callbacks may enable, disable or create renderers.
    std::vector<Ref<Renderer>>& changed = lists.changed;
    changed.clear();
    for (Renderer* r : Renderer::enabledRenderers()) {
        if (r->isBeingDestroyed()) continue;
        Rect bounds = r->worldBounds();
        bool seen = std::any_of(views.begin(), views.end(), [&](const Rect& v) { return overlaps(bounds, v); });
        if (seen != r->isVisible()) changed.emplace_back(r);
    }
    for (auto& ref : changed)
        if (Renderer* r = ref.get(); r && r->listed) r->setVisible(!r->isVisible());
}

void RenderSystem::render() {
    updateVisibility();
    Display* display = Display::current();
    if (!display || !drawing) return;
    Texture::dropUnusedStretchedCopies(Time::frameCount());
    display->usePlayArea();
    DrawContext context(display->renderer());
    for (size_t i = 0; i < passes().size(); ++i) {
        PassEntry& entry = passes()[i];
        try {
            entry.pass(context);
        } catch (const std::exception& e) {
            logLine("render pass \"" + entry.name + "\" failed: " + e.what());
        }
    }
    context.setClip(std::nullopt);
    // The bars beside a portrait play area take the sky's colour, a shade deeper, so the play
    // area's edge shows where obstacles turn back.
    Camera* main = Camera::main();
    Color sky = main ? main->surroundColor() : emptyScreen;
    display->drawLetterbox(Color::lerp(sky, emptyScreen, letterboxShade));
    ++drawn;
}

} // namespace updraft
