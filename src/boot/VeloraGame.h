#pragma once

#include "platform/core/Component.h"

namespace updraft {

// The app singleton, as far as the player data needs it so far: the progress backup that
// every change of the gem balance asks for. Until the backend client is in place a request
// is counted and does nothing else.
class VeloraGame : public Component {
public:
    static inline VeloraGame* Instance = nullptr;

    ~VeloraGame() override;

    // Sends the player data's JSON form to the backend as the progress backup.
    void saveProgressToServer();
    // How many backups were asked for since this instance was created.
    int progressBackupsRequested() const { return backupsRequested; }

protected:
    void attached() override;

private:
    int backupsRequested = 0;
};

} // namespace updraft
