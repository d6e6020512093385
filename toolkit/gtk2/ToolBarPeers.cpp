// The toolbar and its buttons: flat buttons at their stored x positions in a GtkFixed, pictures
// from the toolbar's image list, dividers as vertical lines.
#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

class ToolBarPeer : public ControlPeer {
 public:
  // The toolbar is itself the GtkFixed that its buttons go into, with a separator inside it for
  // the bottom border.
  explicit ToolBarPeer(Control& c) : ControlPeer(c) {
    widget_ = gtk_fixed_new();
    edge_ = gtk_hseparator_new();
    gtk_fixed_put(GTK_FIXED(widget_), edge_, 0, 0);
    Own(widget_);
    Own(edge_);
  }
  GtkFixed* ChildBox() const override { return GTK_FIXED(widget_); }

 protected:
  void MirrorBounds() override {
    ControlPeer::MirrorBounds();
    // The border line along the bottom edge.
    gtk_fixed_move(GTK_FIXED(widget_), edge_, 0, control_.Height - 2);
    gtk_widget_set_size_request(edge_, control_.Width, 2);
    if (static_cast<TToolBar&>(control_).EdgeBottom)
      gtk_widget_show(edge_);
    else
      gtk_widget_hide(edge_);
  }

 private:
  GtkWidget* edge_;
};

class ToolButtonPeer : public ControlPeer {
 public:
  explicit ToolButtonPeer(Control& c) : ControlPeer(c) {
    auto& b = button();
    // A divider is a plain vertical separator with no click handler.
    if (b.Style == TToolButtonStyle::tbsDivider) {
      widget_ = gtk_vseparator_new();
      Own(widget_);
      return;
    }
    widget_ = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(widget_), GTK_RELIEF_NONE);
    // Tool buttons never take the keyboard focus, neither on click nor by Tab.
    gtk_button_set_focus_on_click(GTK_BUTTON(widget_), FALSE);
    GTK_WIDGET_UNSET_FLAGS(widget_, GTK_CAN_FOCUS);
    Own(widget_);
    auto* bar = dynamic_cast<TToolBar*>(c.Parent());
    // A caption takes the place of the picture; the label starts empty and is filled by the
    // Caption change that MirrorAll replays.
    if (b.ShowCaption) {
      label_ = gtk_label_new("");
      gtk_container_add(GTK_CONTAINER(widget_), label_);
      gtk_widget_show(label_);
    } else if (bar && bar->Images && b.ImageIndex >= 0 && b.ImageIndex < bar->Images->Count()) {
      GdkPixbuf* pixbuf = PixbufOf(bar->Images->Images[static_cast<size_t>(b.ImageIndex)]);
      GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
      // The image keeps its own reference, so the one from PixbufOf is released.
      if (pixbuf) g_object_unref(pixbuf);
      gtk_container_add(GTK_CONTAINER(widget_), image);
      gtk_widget_show(image);
    }
    g_signal_connect(widget_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                       auto* p = static_cast<ToolButtonPeer*>(self);
                       UserAction([&] { p->button().UserClick(); });
                     }),
                     this);
  }

 protected:
  TToolButton& button() const { return static_cast<TToolButton&>(control_); }
  void Mirror(Change what) override {
    if (what == Change::Caption && label_) gtk_label_set_text(GTK_LABEL(label_), control_.Caption().c_str());
  }
  void MirrorSensitive() override {
    // The button is enabled only when the control is enabled and its action is enabled too.
    gtk_widget_set_sensitive(widget_, control_.IsEnabled() && button().ActionEnabled());
  }

 private:
  GtkWidget* label_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeToolBarPeer(Control& toolBar) {
  return std::make_unique<ToolBarPeer>(toolBar);
}
std::unique_ptr<ControlPeer> MakeToolButtonPeer(Control& button) {
  return std::make_unique<ToolButtonPeer>(button);
}

}  // namespace tk::gtk2
