// The peers of the GTK+ 2 widget set: one per component, each mirroring its component's state in
// its widgets and passing the user's actions on to the component's User* operations.
#pragma once
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/Menus.h"

namespace tk::gtk2 {

// Marks a peer as busy mirroring a program change, so its own signal handlers stay silent.
class Guard {
 public:
  explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Guard() { flag_ = old_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// Runs a user action on a component from a GTK signal handler: errors go to the default error
// dialog, and nothing ever unwinds into GTK's C frames.
void UserAction(const std::function<void()>& action);

class GtkPeer : public Peer {
 public:
  ~GtkPeer() override;
  // The widget that stands for the component (see WidgetOf).
  virtual GtkWidget* Main() const { return widget_; }

 protected:
  // Keeps a reference on the widget and disconnects this peer's handlers when the peer goes.
  void Own(GtkWidget* widget);
  bool mirroring_ = false;
  GtkWidget* widget_ = nullptr;

 private:
  std::vector<GtkWidget*> owned_;
};

// The peer of a visual control: placed in its parent's GtkFixed, from the geometry the toolkit
// computed. Containers hold a GtkFixed of their own for their children.
class ControlPeer : public GtkPeer {
 public:
  explicit ControlPeer(Control& control) : control_(control) {}
  void Update(Change what) override;
  // Puts the widget(s) into the parent's container at the control's place.
  virtual void Attach(GtkFixed* parent, int dx, int dy);
  // Where the children of this control go, and their offset in it; nullptr for no children.
  virtual GtkFixed* ChildBox() const { return nullptr; }
  // A container that places its children itself (the notebook's pages) takes the child here.
  virtual bool AdoptChild(ControlPeer&) { return false; }
  // The widget placed in the parent (the main widget unless a box stands around it).
  virtual GtkWidget* Outer() const { return widget_; }
  // The widget that takes the focus.
  virtual GtkWidget* FocusWidget() const { return widget_; }
  // Re-reads the whole state of the component.
  virtual void MirrorAll();
  Control& Target() const { return control_; }

 protected:
  virtual void Mirror(Change) {}
  virtual void MirrorBounds();
  virtual void MirrorSensitive();
  virtual void MirrorVisible();
  GtkFixed* parent_ = nullptr;
  int dx_ = 0, dy_ = 0;
  Control& control_;
};

// Makes the peer of one control (not a form), or nullptr for a control of no known kind.
std::unique_ptr<ControlPeer> MakeControlPeer(Control& control);
std::unique_ptr<ControlPeer> MakeGridPeer(Control& grid);
std::unique_ptr<ControlPeer> MakeToolBarPeer(Control& toolBar);
std::unique_ptr<ControlPeer> MakeToolButtonPeer(Control& button);

// The menu bar of a form and the peers of its items.
GtkWidget* MakeMenuBar(TMainMenu& menu);

// A picture as a pixbuf with alpha (a new reference), or nullptr for an empty picture.
GdkPixbuf* PixbufOf(const TPicture& picture);
// "&Cerrar" -> "_Cerrar": the component's accelerator marks as GTK mnemonics.
std::string Mnemonic(const std::string& caption);

// The form peer: the window, its menu bar and the GtkFixed of its client area.
class FormPeer : public ControlPeer {
 public:
  explicit FormPeer(TForm& form);
  ~FormPeer() override;
  GtkWindow* Window() const { return GTK_WINDOW(widget_); }
  GtkFixed* ChildBox() const override { return client_; }
  void Update(Change what) override;
  void Show(bool show);
  void MirrorAll() override;

 protected:
  void Mirror(Change what) override;
  void MirrorBounds() override;
  void MirrorVisible() override {}
  void MirrorSensitive() override {}

 private:
  void ApplyFocus();
  // Makes the form's default button the window's default (once its peers are in place).
  void ApplyDefault();
  // Tab's order in the children of a control, and in theirs, from their TabOrder.
  void ApplyTabOrder(Control& parent);
  TForm& form_;
  GtkFixed* client_;
};

FormPeer* FormPeerOf(const TForm& form);

// Calls the test hook, if one is set, once the modal loop runs.
void ScheduleModalHook(GtkWidget* window);

}  // namespace tk::gtk2
