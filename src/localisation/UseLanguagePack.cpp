/*
 * Loads the English pack on awake unless the scene has already set one; database stays null when
 * that load fails.
 */
#include "UseLanguagePack.h"

namespace updraft {

void UseLanguagePack::awake() {
    if (!database) database = LanguagePack::load("English");
}

} // namespace updraft
