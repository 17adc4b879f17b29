#pragma once

// The program's start from the single-instance check to the main window: every registration the
// lower layers need, the database's choice and opening, the settling of stampings cut short, and
// the login. main runs it; so do the tests of the start.

// The registrations the lower layers call up through (once per process, before Arrancar).
void RegistrarArranque();
// Opens the working database and shows the main window (or the login). False when the program
// must end. Never waits for another program that is issuing a document on the same database.
bool Arrancar();
