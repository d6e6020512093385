/*
 * Holds Component's destructor and Dispatch, which shows a handler's std::exception through
 * Application, or rethrows when there is none.
 */
#include "toolkit/Component.h"

#include <exception>

#include "toolkit/Forms.h"

namespace tk {

Component::~Component() = default;

void Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    if (Application)
      Application->ShowException(e);
    else
      throw;
  }
}

}  // namespace tk
