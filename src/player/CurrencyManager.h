#pragma once

#include "platform/core/Component.h"

#include <cstdint>

namespace updraft {

// The gem balance. It keeps no balance of its own: the balance is the currency of the player
// data file, read afresh on every query and written back, then backed up, on every change.
class CurrencyManager : public Component {
public:
    // The latest instance created; it survives scene loads.
    static inline CurrencyManager* Instance = nullptr;

    ~CurrencyManager() override;

    // The currency of a freshly read record. Errors of the data file reach the caller.
    int32_t getGems() const;
    // Makes `gems` the balance, unchecked, writes the record and asks the app singleton for a
    // progress backup, even when the balance does not change. Errors of the data file reach the
    // caller before anything is written; once the record is written nothing throws (with no app
    // singleton the backup is skipped with a log line).
    void setGems(int32_t gems);

protected:
    void attached() override;
};

} // namespace updraft
