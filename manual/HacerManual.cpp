// Build tool: prints the user manual, kept as Markdown, to the PDF the help menu opens.
// Usage: hacer_manual <manual.md> <manual.pdf>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "uso: hacer_manual <manual.md> <manual.pdf>\n");
    return 2;
  }
  QFile entrada(QString::fromLocal8Bit(argv[1]));
  if (!entrada.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "hacer_manual: no se puede leer %s\n", argv[1]);
    return 1;
  }
  QTextDocument documento;
  documento.setMarkdown(QString::fromUtf8(entrada.readAll()));
  QFont letra(QStringLiteral("Liberation Sans"));
  letra.setPointSize(11);
  documento.setDefaultFont(letra);

  const QString destino = QString::fromLocal8Bit(argv[2]);
  const QString temporal = destino + QStringLiteral(".tmp");
  {
    QPdfWriter pdf(temporal);
    pdf.setTitle(QStringLiteral("Manual de Usuario"));
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    // QTextDocument::print sets margins of 2 cm itself.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    documento.print(&pdf);
  }
  QFile::remove(destino);
  if (!QFile::rename(temporal, destino)) {
    std::fprintf(stderr, "hacer_manual: no se puede escribir %s\n", argv[2]);
    return 1;
  }
  return 0;
}
