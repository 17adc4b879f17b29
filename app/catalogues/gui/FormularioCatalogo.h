#pragma once
#include "core/General.h"
#include "core/Mensajes.h"
#include "core/gui/FormularioABM.h"
#include "core/gui/GeneralVentanas.h"

#include <QByteArray>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <variant>
#include <vector>

// The tax catalogue windows: one design, other fields. A window lists its fields (text boxes
// and check boxes, each with its label, the record property it edits and its row) and its
// messages; showing, copying and checking the fields is done here once for all seven.
//
// Checks before a save, in order: the key field (the first) and the description field (the
// second text box) must not be blank; a window with person-type boxes needs one checked; no
// other row may have the key as typed.
template <class T> class FormularioCatalogo : public FormularioABMDe<T> {
public:
  struct Texto {
    QString (T::*leer)() const;
    void (T::*poner)(QString);
    int largo = 0;            // at most this many characters (0: no limit)
    bool mayusculas = false;  // typed letters arrive as capitals
    QString obligatorio = {}; // the message when left blank (key and description)
  };
  struct Casilla {
    qint32 (T::*leer)() const;
    void (T::*poner)(qint32);
    qint32 si; // the value stored when checked
  };
  struct Campo {
    const char* control;  // object name: txt... or chk...
    const char* etiqueta; // caption of the label, or of the check box
    int fila;
    std::variant<Texto, Casilla> tipo;
  };
  struct Avisos {
    QString duplicado;           // another row has the key
    QString sinPersona = {};     // none of the check boxes is checked (empty: no such check)
    QString tituloGuardado = {}; // title of the saved notice (empty: the application title)
    bool focoEnClave = false;    // "&Nuevo" and "&Editar" put the focus on the key field
  };

protected:
  using Base = FormularioABMDe<T>;

  FormularioCatalogo(const FormularioABM::Diseno& diseno, std::vector<Campo> campos, Avisos mensajes,
                     typename FormularioABM::Busqueda busqueda, QWidget* padre)
      : Base(diseno, padre), campos_(std::move(campos)), mensajes_(std::move(mensajes)),
        busqueda_(std::move(busqueda)) {
    auto* g = new QGridLayout(this->AreaDatos());
    std::vector<int> columna(8, 0), enFila(8, 0);
    for (const Campo& c : campos_) ++enFila[static_cast<size_t>(c.fila)];
    for (const Campo& c : campos_) {
      int& col = columna[static_cast<size_t>(c.fila)];
      if (const auto* t = std::get_if<Texto>(&c.tipo)) {
        // txtCodigo's label is lblCodigo; a field alone on its row takes the row's width.
        const QByteArray etiqueta = "lbl" + QByteArray(c.control).mid(3);
        const int columnas = enFila[static_cast<size_t>(c.fila)] == 1 ? 3 : 1;
        auto* caja = this->AgregarCampo({etiqueta.constData(), QString::fromUtf8(c.etiqueta), c.control, t->largo},
                                        {g, c.fila, col, columnas});
        if (t->mayusculas) AplicarFiltroTeclas(caja, TeclaMayuscula);
        col += 2;
        controles_.push_back(caja);
      } else {
        auto* casilla = new QCheckBox(QString::fromUtf8(c.etiqueta), this->AreaDatos());
        casilla->setObjectName(QString::fromLatin1(c.control));
        g->addWidget(casilla, c.fila, col++);
        controles_.push_back(casilla);
      }
    }
    // Fields stretch, labels keep their width; rows stay at the top.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(g->rowCount(), 1);
  }

  QWidget* Control(size_t i) const { return controles_[i]; }

  void MostrarDatos() override {
    for (size_t i = 0; i < campos_.size(); ++i) {
      if (const auto* t = std::get_if<Texto>(&campos_[i].tipo))
        static_cast<QLineEdit*>(controles_[i])->setText((this->R().*(t->leer))());
      else
        static_cast<QCheckBox*>(controles_[i])
            ->setChecked((this->R().*(std::get<Casilla>(campos_[i].tipo).leer))() != 0);
    }
  }

  void CopiarAlRegistro() override {
    for (size_t i = 0; i < campos_.size(); ++i) {
      if (const auto* t = std::get_if<Texto>(&campos_[i].tipo)) {
        (this->R().*(t->poner))(static_cast<QLineEdit*>(controles_[i])->text());
      } else {
        const Casilla& c = std::get<Casilla>(campos_[i].tipo);
        (this->R().*(c.poner))(static_cast<QCheckBox*>(controles_[i])->isChecked() ? c.si : 0);
      }
    }
  }

  bool ValidarDatos() override {
    QLineEdit* clave = nullptr;
    for (size_t i = 0; i < campos_.size(); ++i) {
      const auto* t = std::get_if<Texto>(&campos_[i].tipo);
      if (!t) continue;
      auto* caja = static_cast<QLineEdit*>(controles_[i]);
      if (!clave) clave = caja;
      if (!t->obligatorio.isEmpty() && caja->text().trimmed().isEmpty()) return this->Rechazar(caja, t->obligatorio);
    }
    if (!mensajes_.sinPersona.isEmpty()) {
      bool alguna = false;
      for (QWidget* w : controles_)
        if (auto* c = qobject_cast<QCheckBox*>(w)) alguna = alguna || c->isChecked();
      if (!alguna) return this->Rechazar(nullptr, mensajes_.sinPersona, TituloSistema);
    }
    if (this->R().getExisteCodigo(this->R().Id(), clave->text())) return this->Rechazar(clave, mensajes_.duplicado);
    return true;
  }

  typename FormularioABM::Busqueda DatosDeBusqueda() const override { return busqueda_; }

  QString TituloDelGuardado() const override {
    return mensajes_.tituloGuardado.isEmpty() ? TituloSistema : mensajes_.tituloGuardado;
  }
  void Proponer() override {
    if (mensajes_.focoEnClave) controles_.front()->setFocus();
  }
  void AlEditar() override { Proponer(); }

private:
  std::vector<Campo> campos_;
  Avisos mensajes_;
  typename FormularioABM::Busqueda busqueda_;
  std::vector<QWidget*> controles_;
};
