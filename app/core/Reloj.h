#pragma once
#include <QDateTime>
#include <functional>

// The program's clock: what records and rules take as "now" and "today". The system clock
// unless a test sets another.
QDateTime Ahora();
// Today's date at midnight.
QDateTime Hoy();
// An empty function gives the system clock back.
void FijarReloj(std::function<QDateTime()> reloj);
