#pragma once

namespace updraft {

class ChangeNameManager;
class GameObject;
class InputField;
class ProfileManager;
class Transform;

// The profile panel, stretched over `parent`: the name, three statistics, the week's mission card
// (its rows, the rows to the next step, a bar and the step's multiplier), the rename button and
// its rename box (an input and SAVE over a dimmed panel, hidden). The rename button opens the
// box; a successful rename closes it, unless closeChangeName is given another action.
ProfileManager& buildProfilePanel(Transform& parent);

// A rename card under `parent`: a title, a hint, the name field and SAVE; returns the field.
// `saveButton` receives the card's SAVE button's object.
InputField& buildRenameCard(Transform& parent, GameObject*& saveButton);

} // namespace updraft
