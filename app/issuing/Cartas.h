#pragma once
#include <QString>

// The four collection letters: bodies of the mail that sends an overdue customer the summary of
// outstanding balances. Fixed texts, accents included (the mail strips them when it sends).

QString CartaFormal();
QString CartaDefault();
QString Carta48Horas();
QString CartaBreve();
