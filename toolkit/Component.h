// The base of every component: name, Tag, Hint, ownership, and the link to an optional peer
// (the widget that the active widget set made for it). A component owns all of its state; the peer
// only mirrors it. Program changes go through the setters, which never raise change events; the
// User* operations of the components stand for what a user does, and those raise the events.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tk {

class Component;
using TNotifyEvent = std::function<void(Component* Sender)>;

// What changed in a component, told to its peer.
enum class Change {
  Caption,
  Enabled,
  Visible,
  Bounds,
  Items,
  ItemIndex,
  Text,
  Checked,
  Position,
  Cell,      // one grid cell's text
  Cells,     // many cells or the row count
  ColWidths,
  Selection, // grid's current cell
  TabIndex,
  Panels,
  Value,
  Picture,
  Focus,
};

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Update(Change what) = 0;
};

class Component {
 public:
  explicit Component(std::string name = {}) : Name(std::move(name)) {}
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  std::string Name;
  int Tag = 0;
  std::string Hint;

  Peer* GetPeer() const { return peer_.get(); }
  void SetPeer(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }

 protected:
  void Changed(Change what) {
    if (peer_) peer_->Update(what);
  }

 private:
  std::unique_ptr<Peer> peer_;
};

// Runs an event handler as one event dispatch: any error it raises is shown in the default error
// dialog, and the program goes on. Every user event goes through here.
void Dispatch(const std::function<void()>& handler);

// Raises a notify event through Dispatch, if it is bound.
inline void Fire(const TNotifyEvent& event, Component* sender) {
  if (event) Dispatch([&] { event(sender); });
}

}  // namespace tk
