/*
 * Holds the shared parts of the GTK peers: running user actions so no exception reaches GTK,
 * holding references on widgets, copying a control's state into its widgets, and turning pictures
 * and captions into GTK forms. Update sends each Change to one mirroring step. MirrorAll replays
 * every content change under the mirroring_ guard, so the peer's own signal handlers stay silent,
 * and then sets sensitivity and visibility. Attach must run before MirrorBounds can move the
 * widget inside its parent box.
 */
#include <cstdio>

#include "toolkit/gtk2/GtkPeers.h"

namespace tk::gtk2 {

// Any exception that escapes Dispatch is caught here, so none crosses back into GTK's C callback
// frames; a std::exception prints its message, anything else prints a fixed line.
void UserAction(const std::function<void()>& action) {
  try {
    Dispatch(action);
  } catch (const std::exception& e) {
    // Only when no application object is left to show the error.
    std::fprintf(stderr, "qorvel: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "qorvel: unknown error in an event handler\n");
  }
}

// Only handlers whose user data is this peer are disconnected before the reference is dropped, so
// a widget kept alive elsewhere never calls back into a destroyed peer.
GtkPeer::~GtkPeer() {
  for (GtkWidget* w : owned_) {
    g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_unref(w);
  }
}

void GtkPeer::Own(GtkWidget* widget) {
  // ref_sink takes over a new widget's floating reference, or adds a reference otherwise; the
  // destructor's unref balances it.
  g_object_ref_sink(widget);
  owned_.push_back(widget);
}

// --- control peer --------------------------------------------------------------------------------

void ControlPeer::Update(Change what) {
  // Bounds, enablement and visibility go straight to the widgets without the guard, and focus does
  // nothing here; every other change goes to the subclass's Mirror under mirroring_.
  switch (what) {
    case Change::Bounds:
      MirrorBounds();
      break;
    case Change::Enabled:
      MirrorSensitive();
      break;
    case Change::Visible:
      MirrorVisible();
      break;
    case Change::Focus:
      break;
    default: {
      Guard guard(mirroring_);
      Mirror(what);
    }
  }
}

void ControlPeer::Attach(GtkFixed* parent, int dx, int dy) {
  parent_ = parent;
  dx_ = dx;
  dy_ = dy;
  // The position is the control's Left/Top plus the parent's client offset, for example Left 10
  // with dx 4 gives x 14; the offsets are kept for later MirrorBounds moves.
  gtk_fixed_put(parent, Outer(), control_.Left + dx, control_.Top + dy);
  MirrorBounds();
}

void ControlPeer::MirrorAll() {
  {
    Guard guard(mirroring_);
    for (Change c : {Change::Caption, Change::Items, Change::ItemIndex, Change::Text, Change::Checked, Change::Position,
                     Change::Panels, Change::Value, Change::TabIndex, Change::Cells})
      Mirror(c);
  }
  // Sensitivity and visibility come after the content and outside the guard, as they do in Update.
  MirrorSensitive();
  MirrorVisible();
}

void ControlPeer::MirrorBounds() {
  // Until Attach sets parent_, only the size request is applied.
  if (parent_) gtk_fixed_move(parent_, Outer(), control_.Left + dx_, control_.Top + dy_);
  gtk_widget_set_size_request(Outer(), control_.Width, control_.Height);
}

void ControlPeer::MirrorSensitive() {
  gtk_widget_set_sensitive(Outer(), control_.IsEnabled());
}

void ControlPeer::MirrorVisible() {
  if (control_.Visible())
    gtk_widget_show(Outer());
  else
    gtk_widget_hide(Outer());
}

// --- helpers ---------------------------------------------------------------------------------------

GdkPixbuf* PixbufOf(const TPicture& picture) {
  if (picture.Empty() || picture.Width <= 0 || picture.Height <= 0) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.Width, picture.Height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Each row starts at its own stride, since a row may be padded; an ARGB pixel such as 0x80FF0000
  // is written as the bytes FF, 00, 00, 80.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < picture.Height; ++y) {
    guchar* p = pixels + y * stride;
    for (int x = 0; x < picture.Width; ++x) {
      uint32_t argb = picture.Pixels[static_cast<size_t>(y * picture.Width + x)];
      *p++ = static_cast<guchar>(argb >> 16);
      *p++ = static_cast<guchar>(argb >> 8);
      *p++ = static_cast<guchar>(argb);
      *p++ = static_cast<guchar>(argb >> 24);
    }
  }
  return pixbuf;
}

std::string Mnemonic(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    char c = caption[i];
    // "&&" gives one literal "&", a lone "&" gives the mnemonic "_", and a literal "_" is doubled
    // so GTK shows it; "A&&B_&C" becomes "A&B___C".
    if (c == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tk::gtk2
