#pragma once

namespace updraft {

// The platform a build targets, by the numbers the menus compare against: the iPhone and
// Android builds carry the phones' numbers, the desktop and web builds numbers of their own.
enum class PlatformId : int { IPhone = 8, Android = 11, Desktop = 101, Web = 102 };

// Facts about the app fixed when the build is made.
class ApplicationUtil {
public:
    // The platform of this build; the more-games buttons pick the iPhone store's link for
    // PlatformId::IPhone and the Android store's otherwise.
    static constexpr PlatformId platform =
#if defined(__EMSCRIPTEN__)
        PlatformId::Web;
#elif defined(__ANDROID__)
        PlatformId::Android;
#elif defined(__APPLE__) && defined(UPDRAFT_IPHONE)
        PlatformId::IPhone;
#else
        PlatformId::Desktop;
#endif
};

} // namespace updraft
