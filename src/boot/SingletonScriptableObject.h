#pragma once

#include "course/ContentReader.h"
#include "platform/core/Log.h"

#include <memory>
#include <string>

namespace updraft {

// The base of the build's settings assets. Every asset lives in the one resource
// "SDKConfigurations" (data/SDKConfigurations.json), an object with one member per asset type:
//   { "SDKIds": { "attributionAppToken": "", ... } }
// T names its member (static constexpr const char* assetType) and reads it
// (static T fromAsset(const ContentNode&)).
template <class T>
class SingletonScriptableObject {
public:
    static constexpr const char* resource = "data/SDKConfigurations.json";

    // The asset of type T, read on first use and kept; null when the resource holds none of
    // that type or cannot be read (logged once).
    static const T* Instance() {
        if (!loaded) {
            loaded = true;
            try {
                nlohmann::json file = ContentNode::parse(ContentNode::readAsset(resource), resource);
                ContentNode root(file, resource);
                if (root.has(T::assetType))
                    _instance = std::make_unique<T>(T::fromAsset(root.member(T::assetType)));
                else
                    logLine(std::string(resource) + ": no " + T::assetType);
            } catch (const ContentError& error) {
                logLine(error.what());
            }
        }
        return _instance.get();
    }

    // Forgets the asset, so the next Instance reads the resource again (tests, a changed setting).
    static void reload() {
        _instance.reset();
        loaded = false;
    }

protected:
    static inline std::unique_ptr<T> _instance;
    static inline bool loaded = false;
};

} // namespace updraft
