#pragma once

class QTableWidget;

// The grid of issuer databases shared by the start-up choice and the administration window:
// column 0 stands for the fixed column, column 1 "Path" holds the full path out of sight,
// column 2 "Base de Datos" the file name; both header cells bold and centred.
void PrepararGrillaDeBases(QTableWidget* grilla);
// One row per line of the database list, in file order.
void LlenarGrillaDeBases(QTableWidget* grilla);
