#pragma once
#include "platform/FuenteDeDatos.h"

#include <QByteArray>
#include <memory>
#include <optional>

// An Access (Jet 3 / Jet 4) database file read through libmdb, read-only.
class LectorJet : public FuenteDeDatos {
public:
  ~LectorJet() override;
  LectorJet(const LectorJet&) = delete;
  LectorJet& operator=(const LectorJet&) = delete;

  // Opens `ruta` when it is a Jet 3 or Jet 4 database whose database password is `clave` (a file
  // without a password opens with any). Nothing otherwise, with the reason in `error`.
  static std::unique_ptr<LectorJet> Abrir(const QString& ruta, const QString& clave, QString& error);

  // The database password stored in a Jet file's header page ("" when it has none); nothing when
  // the bytes are not a Jet 3 / Jet 4 header page.
  static std::optional<QString> ClaveDeCabecera(const QByteArray& pagina);

  QStringList Tablas() override;
  bool Leer(const QString& tabla, const QStringList& columnas, TablaFuente& resultado, QString& error) override;

private:
  struct Datos;
  explicit LectorJet(std::unique_ptr<Datos> d);
  std::unique_ptr<Datos> d_;
};
