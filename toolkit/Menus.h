// Menus, toolbar, actions and pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Controls.h"

namespace tk {

// A picture with transparency: Width × Height pixels, each 0xAARRGGBB, row by row.
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  bool Empty() const { return Pixels.empty(); }
};

class TImageList : public Component {
 public:
  using Component::Component;
  int Width = 16, Height = 16;
  std::vector<TPicture> Images;
  int Count() const { return static_cast<int>(Images.size()); }
};

class TAction;

// What an action pushes to the controls linked to it.
class TActionClient {
 public:
  virtual ~TActionClient() = default;
  virtual void ActionChanged() = 0;
};

class TAction : public Component {
 public:
  using Component::Component;
  std::string Category;
  std::string Caption;
  int ImageIndex = -1;
  bool DisableIfNoHandler = true;
  TNotifyEvent OnExecute;

  bool Enabled() const { return enabled_ && (!DisableIfNoHandler || OnExecute); }
  void SetEnabled(bool enabled);
  // Runs OnExecute once with the control that started it as sender.
  void Execute(Component* sender);

  void AddClient(TActionClient* client) { clients_.push_back(client); }
  const std::vector<TActionClient*>& Clients() const { return clients_; }

 private:
  bool enabled_ = true;
  std::vector<TActionClient*> clients_;
};

class TActionList : public Component {
 public:
  using Component::Component;
  TImageList* Images = nullptr;
  std::vector<TAction*> Actions;
};

class TMenuItem : public Component, public TActionClient {
 public:
  using Component::Component;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool IsLine() const { return caption_ == "-"; }

  int ImageIndex = -1;
  TPicture Bitmap;  // a picture of its own, drawn instead of the image list's
  TNotifyEvent OnClick;

  TAction* Action() const { return action_; }
  void SetAction(TAction* action);

  bool Enabled() const { return enabled_ && (!action_ || action_->Enabled()); }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }

  TMenuItem* Parent() const { return parent_; }
  const class TMainMenu* Menu = nullptr;  // set on the menu bar's entries
  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem* item);

  // The user chooses the item: its action runs, or else its OnClick.
  void UserClick();

  void ActionChanged() override { Changed(Change::Enabled); }
  void Notify(Change what) { Changed(what); }

 private:
  std::string caption_;
  bool enabled_ = true, visible_ = true;
  TAction* action_ = nullptr;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public Component {
 public:
  using Component::Component;
  TImageList* Images = nullptr;
  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem* item) {
    item->Menu = this;
    items_.push_back(item);
  }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

 private:
  bool enabled_ = true;
  std::vector<TMenuItem*> items_;
};

enum class TToolButtonStyle { tbsButton, tbsDivider };

class TToolButton : public Control, public TActionClient {
 public:
  using Control::Control;
  TToolButtonStyle Style = TToolButtonStyle::tbsButton;
  int ImageIndex = -1;
  bool ShowCaption = false;  // the caption instead of a picture
  TNotifyEvent OnClick;

  TAction* Action() const { return action_; }
  void SetAction(TAction* action);

  bool ActionEnabled() const { return !action_ || action_->Enabled(); }
  void UserClick();
  void ActionChanged() override { Changed(Change::Enabled); }

 private:
  TAction* action_ = nullptr;
};

class TToolBar : public Control {
 public:
  using Control::Control;
  TImageList* Images = nullptr;
  int ButtonWidth = 23, ButtonHeight = 22;
  bool Flat = true;
  bool ShowCaptions = false;
  bool EdgeBottom = true;  // a border line along the bottom edge
};

}  // namespace tk
