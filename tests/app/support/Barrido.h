#pragma once
// The sweep of a clerk's windows: every window the main window's menus and toolbar open, found
// from them, and in each every action a clerk can take, done through the program's own code:
// opening it, moving to the last row of each list, choosing a row, ticking and unticking one,
// one key typed in each box, each button (Aceptar and the exports included) and, in a search
// window a button opens, its find box, its last row and Aceptar. The benchmark and the test of
// the statements' work share it, so both drive the same actions.
//
// What a clerk's action would hand to the world outside is left out: stamping and cancelling at
// the provider, mail, closing the program. A modal window is closed once its own actions are done;
// the dialog layer answers every box with its negative answer.
#include "support/SentenciasSqlite.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class frmMain;
class QAction;
class QWidget;

class Barrido {
public:
  // One action done: its window (the menu entry's caption), its name, its milliseconds until the
  // window was painted again, and its statements with their steps and rows.
  struct Accion {
    QString ventana, accion;
    double ms = 0;
    std::map<QString, qint64> pasos, filas;
  };
  using AlTerminar = std::function<void(const Accion&)>;

  // `sentencias` records every connection opened after it was made: make it before the program
  // opens its database. `carpeta` receives the exports.
  Barrido(frmMain& principal, const SentenciasSqlite& sentencias, const QString& carpeta, AlTerminar alTerminar);

  // The menu entries and toolbar buttons that open a window, by the object name of their action,
  // in menu order; those that leave the program (to the web, a PDF viewer, the file manager, the
  // end of the program) are not windows. With `menu`, those of that menu of the menu bar or of
  // the toolbar alone (its object name: "Archivo", "Toolbar1").
  QStringList Entradas(const QString& menu = {}) const;
  // The caption a clerk reads for the entry.
  QString Titulo(const QString& entrada) const;
  // Every action of the window the entry opens; the window is closed at the end.
  void Barrer(const QString& entrada);

private:
  QAction* Accion_(const QString& entrada) const;
  // Runs `hacer` as one measured action of `ventana`, paints `ventana` after it, and closes what
  // it opened beside the swept windows.
  void Medir(QWidget* ventana, const QString& accion, const std::function<void()>& hacer);
  void BarrerVentana(QWidget* w);
  void BarrerModal(QWidget* w);
  void CerrarLoNuevo();

  frmMain& principal_;
  const SentenciasSqlite& sentencias_;
  QString carpeta_, titulo_;
  AlTerminar alTerminar_;
  QList<QPointer<QWidget>> barridas_;  // the windows being swept, outermost first
  int profundidad_ = 0;
  // What opened each modal window being swept (its button's name): two searches of one window are
  // both "FrmBusqueda", and their actions must not be taken for one another's.
  QStringList origenes_;
};
