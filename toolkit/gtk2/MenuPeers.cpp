// The menu bar: one GtkImageMenuItem per item (a separator item for "-"), submenus, pictures from
// the item's own bitmap or the menu's image list.
#include "toolkit/DisplayText.h"
#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {
namespace {

// Walks up to the top-level item and reads only its Menu, so the menu's image list and enabled
// state apply to every nested item.
const TMainMenu* RootMenu(const TMenuItem& item) {
  const TMenuItem* root = &item;
  while (root->Parent()) root = root->Parent();
  return root->Menu;
}

class MenuItemPeer : public GtkPeer {
 public:
  explicit MenuItemPeer(TMenuItem& item) : item_(item) {
    // A separator item gets no label, picture or handler, and Update ignores it.
    if (item.IsLine()) {
      widget_ = gtk_separator_menu_item_new();
      Own(widget_);
      return;
    }
    widget_ = gtk_image_menu_item_new_with_label(item.Caption().c_str());
    Own(widget_);
    const TMainMenu* menu = RootMenu(item);
    GdkPixbuf* pixbuf = PixbufOf(item.Bitmap);
    // The item's own bitmap wins; the image list is tried only when the bitmap gives no pixbuf and
    // the index is in range.
    if (!pixbuf && menu && menu->Images && item.ImageIndex >= 0 && item.ImageIndex < menu->Images->Count())
      pixbuf = PixbufOf(menu->Images->Images[static_cast<size_t>(item.ImageIndex)]);
    if (pixbuf) {
      gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(widget_), gtk_image_new_from_pixbuf(pixbuf));
      // Our pictures are the program's own; show them whatever the desktop's menu setting says.
      g_object_set(widget_, "always-show-image", TRUE, nullptr);
      // The GtkImage holds its own reference, so the one PixbufOf returned is dropped here.
      g_object_unref(pixbuf);
    }
    // Only leaf items get an activate handler; an item with a submenu just opens it.
    if (item.Items().empty())
      g_signal_connect(widget_, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
                         auto* p = static_cast<MenuItemPeer*>(self);
                         UserAction([&] { p->item_.UserClick(); });
                       }),
                       this);
    Update(Change::Enabled);
  }
  void Update(Change what) override {
    if (item_.IsLine()) return;
    if (what == Change::Caption) {
      // The recent-file items show file names, which need not be UTF-8.
      gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget_))), DisplayText(item_.Caption()).c_str());
    } else if (what == Change::Enabled) {
      const TMainMenu* menu = RootMenu(item_);
      // An item is sensitive only when both it and its root menu are enabled; with no root menu it
      // depends on itself alone.
      gtk_widget_set_sensitive(widget_, item_.Enabled() && (!menu || menu->Enabled()));
    }
  }

 private:
  TMenuItem& item_;
};

GtkWidget* AddItems(GtkMenuShell* shell, const std::vector<TMenuItem*>& items) {
  for (TMenuItem* item : items) {
    auto peer = std::make_unique<MenuItemPeer>(*item);
    GtkWidget* w = peer->Main();
    // The item takes ownership of the peer; w stays usable because the peer holds a reference on
    // it.
    item->SetPeer(std::move(peer));
    if (!item->Items().empty()) {
      GtkWidget* sub = gtk_menu_new();
      AddItems(GTK_MENU_SHELL(sub), item->Items());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
    }
    gtk_menu_shell_append(shell, w);
    // Invisible items are still appended, but they are left hidden.
    if (item->Visible()) gtk_widget_show(w);
  }
  return GTK_WIDGET(shell);
}

}  // namespace

GtkWidget* MakeMenuBar(TMainMenu& menu) {
  GtkWidget* bar = gtk_menu_bar_new();
  AddItems(GTK_MENU_SHELL(bar), menu.Items());
  return bar;
}

}  // namespace tk::gtk2
