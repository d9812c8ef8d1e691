/*
 * Switches the first entry from the privacy panel to the register panel and opens the two legal
 * pages. Controls the scene left unset are skipped.
 */
#include "FirstEntryUiManager.h"

#include "boot/SDKIds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"

#include <string>

namespace updraft {

namespace {

// The pointer to member lets both links share these checks: openPolicy passes &SDKIds::policy, and
// `ids->*link` reads that field. A missing SDKIds or an empty link is logged and nothing opens.
void openPage(const std::string SDKIds::*link) {
    const SDKIds* ids = SDKIds::Instance();
    if (!ids || (ids->*link).empty()) {
        logLine("no page to open");
        return;
    }
    if (!Services::current().links().openLink(ids->*link)) logLine("could not open " + ids->*link);
}

} // namespace

void FirstEntryUiManager::togglechangeValue(bool value) {
    if (continueButton) continueButton->setInteractable(value);
}

void FirstEntryUiManager::onContinueClick() {
    setPrivacyPanel(false);
    setRegisterPanel(true);
    logLine(">>");
}

void FirstEntryUiManager::setPrivacyPanel(bool status) {
    if (privacyPanel) privacyPanel->setActive(status);
}

void FirstEntryUiManager::setRegisterPanel(bool status) {
    if (registerPanel) registerPanel->setActive(status);
}

void FirstEntryUiManager::openPolicy() { openPage(&SDKIds::policy); }

void FirstEntryUiManager::openTerms() { openPage(&SDKIds::terms); }

} // namespace updraft
