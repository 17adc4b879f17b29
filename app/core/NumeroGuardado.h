#pragma once
class Valor;

// Whether a stored value is a number where an amount or a quantity belongs: null (read as 0), an
// integer, a finite real within the 64-bit range, or a text writing such a number. Not: a text
// such as 'NaN', 'inf' or 'abc' another tool wrote, an infinite real, a blob. Only such a number
// may enter a sum: Valor::Entero and Valor::Real give 0 or the range's end for the others, as
// SQLite's own conversions do, with nothing undefined on the way.
bool EsNumeroGuardado(const Valor& v);
