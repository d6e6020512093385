/*
 * Turns common errno values into Spanish reasons for the user. SysErrorText returns nullptr for
 * any other value so that callers can word it themselves, and SysErrorMessage falls back to a
 * generic text holding the number.
 */
#include "toolkit/SysErrorText.h"

#include <cerrno>

namespace tk {

const char* SysErrorText(int error) {
  switch (error) {
    // Both access errors share one reason, since the user can do the same about either.
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case ENOENT:
      return "la carpeta o el archivo no existe";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case EISDIR:
      return "es una carpeta";
    case ELOOP:
      return "hay un ciclo de enlaces simbólicos";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "se ha superado la cuota de disco";
    case EFBIG:
      return "el archivo supera el tamaño permitido";
    case EROFS:
      return "el sistema de archivos es de solo lectura";
    case EIO:
      return "error de entrada/salida";
    case EINVAL:
      return "argumento no válido";
    case EBUSY:
      return "el dispositivo está ocupado";
    case ENXIO:
    case ENODEV:
      return "el dispositivo no está disponible";
    default:
      return nullptr;
  }
}

std::string SysErrorMessage(int error) {
  const char* reason = SysErrorText(error);
  // A value outside the table, such as -1, gives "error del sistema -1".
  return reason ? reason : "error del sistema " + std::to_string(error);
}

}  // namespace tk
