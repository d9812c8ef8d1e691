/*
 * Carries the parts of a component that need the engine or its game object. Turning a component on
 * or off updates the engine's start queue and live list before its own callback runs, and routine
 * calls pass through to the engine's scheduler with this component as the owner.
 */
#include "Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace updraft {

Transform& Component::transform() const { return owner->transform(); }

bool Component::isActiveAndEnabled() const { return isEnabled && owner && owner->activeInHierarchy(); }

void Component::setEnabled(bool value) {
    if (isEnabled == value) return;
    isEnabled = value;
    // A component not yet attached, or with no engine running, just keeps the flag.
    if (owner && Engine::exists()) {
        Engine::current().queueStart(*this);
        Engine::current().refreshLive(*this);
    }
    // Before awake no callback runs; runAwake reads isEnabled later and calls onEnable then.
    // Testing awoken first also keeps a null owner from being followed.
    if (!awoken || !owner->activeInHierarchy() || beingDestroyed) return;
    if (value)
        Engine::safeCall(*this, "onEnable", [&] { onEnable(); });
    else
        Engine::safeCall(*this, "onDisable", [&] { onDisable(); });
}

RoutineHandle Component::startRoutine(Routine routine, std::string_view name) {
    if (!owner->activeInHierarchy() || beingDestroyed) {
        logLine("routine \"" + std::string(name) + "\" of " + typeName() + " not started: \"" + owner->name() +
                "\" is inactive");
        return {};
    }
    return Engine::current().routines().start(*this, std::move(routine), name);
}

void Component::stopRoutine(std::string_view name) { Engine::current().routines().stopNamed(*this, name); }

void Component::stopRoutine(RoutineHandle handle) { Engine::current().routines().stop(handle); }

void Component::stopAllRoutines() { Engine::current().routines().stopAll(*this); }

bool Component::isRoutineRunning(std::string_view name) const {
    return Engine::current().routines().isRunningNamed(*this, name);
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns malloc memory, hence std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drops the namespace: "updraft::Component" becomes "Component".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

} // namespace updraft
