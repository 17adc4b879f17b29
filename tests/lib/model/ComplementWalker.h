// Walks a CFDI through the typed views as the engine reads it back: every attribute through its
// getter, every child through its child getter, list or collection, every complement (document or
// concept level) loaded into its holder and walked there. Every read must equal the file's value,
// and reading existing values must change nothing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "model/AcreditamientoIEPS_Obj.h"
#include "model/Aerolineas_Obj.h"
#include "model/CFDIRegistroFiscal_Obj.h"
#include "model/ComercioExterior11_Obj.h"
#include "model/Divisas_Obj.h"
#include "model/Donat_Obj.h"
#include "model/INE_Obj.h"
#include "model/ImpLocal_Obj.h"
#include "model/LeyendasFiscales_Obj.h"
#include "model/Nomina_Obj.h"
#include "model/Notarios_Obj.h"
#include "model/RecepcionDePagos_Obj.h"
#include "model/SPC_Obj.h"
#include "model/Timbre11_Obj.h"
#include "model/VehiculoUsado_Obj.h"
#include "model/VentaVehiculos_Obj.h"
#include "model/cfdv33.h"
#include "model/detallista_Obj.h"
#include "model/iedu_Obj.h"
#include "model/psgecfd_Obj.h"

namespace walker {

using namespace selvar;
using namespace selvar::model;

// One holder reached by the qualified name of its complement's root.
struct Entry {
  std::function<void(std::string_view)> load;
  std::function<xml::Node()> root;
  const xml::ViewInfo& (*info)();
  std::function<std::string()> documentXml;
};

class ComplementWalker {
 public:
  int attributes = 0;
  std::set<std::string> complements;  // qualified names met under the containers

  ComplementWalker() {
    Add<TIedu>("iedu:instEducativas");
    Add<TVentaVehiculos>("ventavehiculos:VentaVehiculos");
    Add<TAcreditamientoIEPS>("aieps:acreditamientoIEPS");
    Add<TPSGECFD>("psgecfd:PrestadoresDeServiciosDeCFD");
    Add<TDetallista>("detallista:detallista");
    Add<TImpuestoLocal>("implocal:ImpuestosLocales");
    Add<TDonatarias>("donat:Donatarias");
    Add<TDivisas>("divisas:Divisas");
    Add<TLeyendasFiscales>("leyendasFisc:LeyendasFiscales");
    Add<TNomina>("nomina12:Nomina");
    Add<TRecepcionDePagos>("pago10:Pagos");
    Add<TNotarios>("notariospublicos:NotariosPublicos");
    Add<TSPC>("servicioparcial:parcialesconstruccion");
    Add<TAerolineas>("aerolineas:Aerolineas");
    Add<TVehiculoUsado>("vehiculousado:VehiculoUsado");
    Add<TComercioExterior>("cce11:ComercioExterior");
    Add<TINE>("ine:INE");
    Add<TCFDIRegistroFiscal>("registrofiscal:CFDIRegistroFiscal");
    Add<TTimbre11>("tfd:TimbreFiscalDigital");
  }

  void WalkComprobante(const cfdv33::IXMLComprobante& root) {
    Walk(root, xml::Info<cfdv33::IXMLComprobante>(), "Comprobante");
  }

  // Reads every attribute of `node` through its view and every child through its getter, list or
  // collection; a complement under a container is loaded into its holder and walked there.
  void Walk(const xml::Node& node, const xml::ViewInfo& info, const std::string& path) {
    const std::vector<std::string> before = node.AttributeNames();
    for (const std::string& name : before) {
      if (name.find(':') != std::string::npos) continue;  // xsi:schemaLocation is no binding's
      const xml::MemberInfo* m = info.Find(name, true);
      ASSERT_NE(m, nullptr) << path << " has no getter for " << name << " in " << info.name;
      EXPECT_EQ(m->get(node), *node.GetAttribute(name)) << path << "/@" << name;
      ++attributes;
    }
    EXPECT_EQ(node.AttributeNames(), before) << path << ": reading added attributes";

    auto children = node.ChildNodes();
    int itemIndex = 0;
    for (int i = 0; i < children.Count(); ++i) {
      xml::Node child = children.Nodes(i);
      if (child.NodeType() != xml::XmlNodeType::Element) continue;
      std::string childPath = path + "/" + child.LocalName();
      if (!info.item.empty() && child.LocalName() == info.item) {
        // An item of this collection: reached by index among the items.
        EXPECT_EQ(xml::Collection(node, info.item.data()).ItemNode(itemIndex++), child) << childPath;
        Walk(child, info.itemView(), childPath);
        continue;
      }
      const xml::MemberInfo* m = info.Find(child.LocalName(), false);
      ASSERT_NE(m, nullptr) << childPath << " is not reachable through " << info.name;
      switch (m->kind) {
        case xml::MemberKind::Text:
          EXPECT_EQ(m->get(node), child.Text()) << childPath;
          break;
        case xml::MemberKind::List: {
          const xml::ViewInfo& list = m->view();
          xml::Collection items(m->child(node), list.item.data());
          int at = -1;
          for (int k = 0; k < items.Count(); ++k)
            if (items.ItemNode(k) == child) at = k;
          ASSERT_GE(at, 0) << childPath << " is not an item of its list";
          if (list.itemView) {
            Walk(child, list.itemView(), childPath);
          } else {
            EXPECT_EQ(xml::TextList(m->child(node), list.item.data()).ItemText(at), child.Text()) << childPath;
          }
          break;
        }
        case xml::MemberKind::Container:
          EXPECT_EQ(m->child(node), child) << childPath;
          WalkContainer(child, childPath);
          break;
        default:
          EXPECT_EQ(m->child(node), child) << childPath << ": the getter gave another element";
          Walk(child, m->view(), childPath);
      }
    }
  }

  void WalkContainer(const xml::Node& container, const std::string& path) {
    auto children = container.ChildNodes();
    for (int i = 0; i < children.Count(); ++i) {
      xml::Node c = children.Nodes(i);
      if (c.NodeType() != xml::XmlNodeType::Element) continue;
      complements.insert(c.NodeName());
      auto it = holders_.find(c.NodeName());
      if (it == holders_.end()) continue;
      const std::string text = c.XML();
      it->second.load(text);
      Walk(it->second.root(), it->second.info(), path + "/" + c.NodeName());
      // The holder reads its complement back as it stands in the file.
      EXPECT_EQ(it->second.documentXml(), text + "\n") << path << "/" << c.NodeName();
    }
  }

 private:
  template <class H>
  void Add(const std::string& qname) {
    auto holder = std::make_shared<H>();
    holders_.emplace(qname, Entry{[holder](std::string_view t) { holder->LoadXML(t); },
                                  [holder] { return xml::Node(holder->Root); },
                                  &xml::Info<decltype(holder->Root)>,
                                  [holder] { return holder->Document.XML(); }});
  }

  std::map<std::string, Entry> holders_;
};

}  // namespace walker
