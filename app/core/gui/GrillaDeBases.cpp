/*
 * Sets up and fills the table from which a database is picked. The set-up must run first, since
 * filling adds rows only and relies on the three columns being there. The full path stays in a
 * hidden cell of each row, so the selected row still yields it while the user sees just the file
 * name.
 */
#include "core/gui/GrillaDeBases.h"

#include "core/ArchivosINI.h"
#include "core/General.h"
#include "core/gui/GeneralVentanas.h"

#include <QFont>
#include <QHeaderView>
#include <QTableWidget>

void PrepararGrillaDeBases(QTableWidget* grilla) {
  grilla->setColumnCount(3);
  // Creates the header items that the loop below dereferences.
  grilla->setHorizontalHeaderLabels({QString(), QStringLiteral("Path"), QStringLiteral("Base de Datos")});
  QFont negrita = grilla->horizontalHeader()->font();
  negrita.setBold(true);
  for (int c = 1; c <= 2; ++c) {
    grilla->horizontalHeaderItem(c)->setFont(negrita);
    grilla->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
  }
  grilla->verticalHeader()->hide();
  grilla->setColumnWidth(0, Twips(240));
  grilla->setColumnHidden(1, true);
  grilla->setColumnWidth(2, Twips(1000));
  grilla->horizontalHeader()->setStretchLastSection(true);
  grilla->setSelectionBehavior(QAbstractItemView::SelectRows);
  grilla->setSelectionMode(QAbstractItemView::SingleSelection);
  grilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void LlenarGrillaDeBases(QTableWidget* grilla) {
  // Drops the old rows but keeps columns and headers, so refilling makes no duplicates.
  grilla->setRowCount(0);
  for (const QString& linea : LeerLineas(ArchivoListaDeBases())) {
    const int fila = grilla->rowCount();
    grilla->insertRow(fila);
    grilla->setItem(fila, 0, new QTableWidgetItem());
    auto* ruta = new QTableWidgetItem(linea);
    ruta->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grilla->setItem(fila, 1, ruta);
    auto* nombre = new QTableWidgetItem(NombreDeArchivo(linea));
    nombre->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grilla->setItem(fila, 2, nombre);
  }
}
