/*
 * Links actions to the menu items and tool buttons that use them. Given an action, an item or
 * button registers as its client and takes its image when it has none. On a click it executes the
 * action in place of its own OnClick, and the action's enabled state reaches it through
 * ActionChanged.
 */
#include "toolkit/Menus.h"

namespace tk {

void TAction::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (TActionClient* c : clients_) c->ActionChanged();
}

void TAction::Execute(Component* sender) {
  if (!Enabled()) return;
  Fire(OnExecute, sender);
}

void TMenuItem::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed(Change::Caption);
}

void TMenuItem::SetAction(TAction* action) {
  action_ = action;
  if (action) {
    action->AddClient(this);
    if (ImageIndex < 0) ImageIndex = action->ImageIndex;
  }
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(Change::Enabled);
}

void TMenuItem::Add(TMenuItem* item) {
  item->parent_ = this;
  items_.push_back(item);
}

void TMenuItem::UserClick() {
  if (!Enabled() || IsLine()) return;
  const TMenuItem* root = this;
  // A click counts only when every ancestor item, and the main menu of the top item, is enabled.
  for (TMenuItem* p = parent_; p; p = p->parent_) {
    if (!p->Enabled()) return;
    root = p;
  }
  if (root->Menu && !root->Menu->Enabled()) return;
  if (action_)
    action_->Execute(this);
  else
    Fire(OnClick, this);
}

void TMainMenu::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Each top item keeps its own flag and is only told to refresh.
  for (TMenuItem* item : items_) item->Notify(Change::Enabled);
}

void TToolButton::SetAction(TAction* action) {
  action_ = action;
  if (action) {
    action->AddClient(this);
    if (ImageIndex < 0) ImageIndex = action->ImageIndex;
  }
}

void TToolButton::UserClick() {
  // Only the plain button style runs a click.
  if (!IsEnabled() || !ActionEnabled() || Style != TToolButtonStyle::tbsButton) return;
  if (action_)
    action_->Execute(this);
  else
    Fire(OnClick, this);
}

}  // namespace tk
