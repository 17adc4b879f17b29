/*
 * Keeps one shared set, built on the first call and returned by reference, so slots filled by one
 * caller are seen by the others.
 */
#include "sales/AccionesVenta.h"

AccionesVenta& AccionesVenta::Registradas() {
  static AccionesVenta acciones;
  return acciones;
}
