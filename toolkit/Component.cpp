#include "toolkit/Component.h"

namespace tk {
Component::~Component() = default;
}  // namespace tk
