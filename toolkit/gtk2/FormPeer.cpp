// The window of a form: title, fixed or sizeable border, placement, menu bar, and a GtkFixed of
// exactly the form's client size below the menu bar.
#include <algorithm>
#include <vector>

#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {

FormPeer* FormPeerOf(const TForm& form) {
  return dynamic_cast<FormPeer*>(form.GetPeer());
}

namespace {

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* p = static_cast<FormPeer*>(self);
  UserAction([&] { static_cast<TForm&>(p->Target()).Close(); });
  return TRUE;  // the window stays; the form decides whether it hides
}

// Escape in a form presses its cancel button, as Enter presses its default button.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer self) {
  if (e->keyval != GDK_Escape || (e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  auto* p = static_cast<FormPeer*>(self);
  auto& form = static_cast<TForm&>(p->Target());
  for (const auto& c : form.Components())
    if (auto* b = dynamic_cast<TBitBtn*>(c.get()); b && b->IsCancel() && b->IsVisible() && b->IsEnabled()) {
      UserAction([&] { b->UserClick(); });
      return TRUE;
    }
  return FALSE;
}

void OnRealize(GtkWidget* w, gpointer self) {
  auto& form = static_cast<TForm&>(static_cast<FormPeer*>(self)->Target());
  if (form.BorderIcons & biSystemMenu) return;
  // Without the system menu: no window menu in the title bar.
  unsigned decor = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
  if (form.BorderIcons & biMinimize) decor |= GDK_DECOR_MINIMIZE;
  if (form.BorderIcons & biMaximize && form.BorderStyle == TFormBorderStyle::bsSizeable) decor |= GDK_DECOR_MAXIMIZE;
  gdk_window_set_decorations(w->window, static_cast<GdkWMDecoration>(decor));
}

}  // namespace

FormPeer::FormPeer(TForm& form) : ControlPeer(form), form_(form) {
  widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  Own(widget_);
  GtkWidget* vbox = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(widget_), vbox);
  if (form.Menu) gtk_box_pack_start(GTK_BOX(vbox), MakeMenuBar(*form.Menu), FALSE, FALSE, 0);
  client_ = GTK_FIXED(gtk_fixed_new());
  gtk_box_pack_start(GTK_BOX(vbox), GTK_WIDGET(client_), TRUE, TRUE, 0);
  gtk_widget_show_all(vbox);
  gtk_window_set_resizable(Window(), form.BorderStyle == TFormBorderStyle::bsSizeable);
  if (form.Position == TPosition::poScreenCenter) gtk_window_set_position(Window(), GTK_WIN_POS_CENTER);
  if (form.Position == TPosition::poMainFormCenter) gtk_window_set_position(Window(), GTK_WIN_POS_CENTER_ON_PARENT);
  g_signal_connect(widget_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(widget_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(widget_, "realize", G_CALLBACK(OnRealize), this);
}

FormPeer::~FormPeer() {
  // The children's peers are gone by now; the window takes their widgets with it.
  gtk_widget_destroy(widget_);
}

void FormPeer::Update(Change what) {
  if (what == Change::Focus) {
    ApplyFocus();
    return;
  }
  ControlPeer::Update(what);
}

void FormPeer::Mirror(Change what) {
  if (what == Change::Caption) gtk_window_set_title(Window(), form_.Caption().c_str());
}

void FormPeer::MirrorBounds() {
  gtk_widget_set_size_request(GTK_WIDGET(client_), form_.Width, form_.Height);
}

void FormPeer::MirrorAll() {
  Guard guard(mirroring_);
  Mirror(Change::Caption);
  MirrorBounds();
}

void FormPeer::ApplyFocus() {
  Control* c = form_.ActiveControl();
  auto* peer = c ? dynamic_cast<ControlPeer*>(c->GetPeer()) : nullptr;
  if (peer && peer->FocusWidget()) gtk_widget_grab_focus(peer->FocusWidget());
}

void FormPeer::ApplyDefault() {
  for (const auto& c : form_.Components())
    if (auto* b = dynamic_cast<TBitBtn*>(c.get()); b && b->IsDefault())
      if (auto* peer = dynamic_cast<ControlPeer*>(b->GetPeer())) {
        GTK_WIDGET_SET_FLAGS(peer->Main(), GTK_CAN_DEFAULT);
        gtk_widget_grab_default(peer->Main());
      }
}

// GTK would go by position; Tab follows the stored order instead, container by container.
void FormPeer::ApplyTabOrder(Control& parent) {
  std::vector<Control*> order(parent.Children());
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabOrder < b->TabOrder; });
  auto* peer = dynamic_cast<ControlPeer*>(parent.GetPeer());
  GList* chain = nullptr;
  for (Control* child : order)
    if (auto* childPeer = dynamic_cast<ControlPeer*>(child->GetPeer())) {
      chain = g_list_append(chain, childPeer->Outer());
      ApplyTabOrder(*child);
    }
  // A container with no child controls (a check group's own boxes) keeps GTK's order.
  if (peer && peer->ChildBox() && chain) gtk_container_set_focus_chain(GTK_CONTAINER(peer->ChildBox()), chain);
  g_list_free(chain);
}

void FormPeer::Show(bool show) {
  if (!show) {
    gtk_widget_hide(widget_);
    return;
  }
  TForm* main = Application ? Application->MainForm() : nullptr;
  if (main && main != &form_)
    if (FormPeer* mainPeer = FormPeerOf(*main)) gtk_window_set_transient_for(Window(), mainPeer->Window());
  ApplyTabOrder(form_);
  ApplyDefault();
  gtk_widget_show(widget_);
  ApplyFocus();
}

}  // namespace tk::gtk2
