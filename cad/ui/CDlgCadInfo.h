#pragma once
// The information dialogs of the CAD primitives: each a CDlgPrimitiveInfo over its form of
// cad/CadObjectForms (the template, the fields and their read-only flags): "Line info" (246),
// "Circle Info" (247), "Sphere Info" (248), "Plane Info" (249), "Cylinder info" (250), "Cone
// Info" (251). LoadFrom copies the object's values into the form (false for an object of
// another class), StoreTo writes them back and rebuilds the object's geometry. The six classes
// differ only in their form, so they share this file.
#include "cad/CadObjectForms.h"
#include "objects/ui/CDlgPrimitiveInfo.h"

class MDynBase;

class CDlgCadInfo : public CDlgPrimitiveInfo {
 public:
  CDlgCadInfo(CadForm form, CWnd* parent);

  CadForm GetForm() const { return form_; }
  bool LoadFrom(MDynBase& object);
  bool StoreTo(MDynBase& object) const;

 private:
  CadForm form_;
};

class CDlgLineInfo : public CDlgCadInfo {
 public:
  explicit CDlgLineInfo(CWnd* parent = nullptr) : CDlgCadInfo(CadForm::kLine, parent) {}
};
class CDlgCircleInfo : public CDlgCadInfo {
 public:
  explicit CDlgCircleInfo(CWnd* parent = nullptr) : CDlgCadInfo(CadForm::kCircle, parent) {}
};
class CDlgSphereInfo : public CDlgCadInfo {
 public:
  explicit CDlgSphereInfo(CWnd* parent = nullptr) : CDlgCadInfo(CadForm::kSphere, parent) {}
};
class CDlgPlaneInfo : public CDlgCadInfo {
 public:
  explicit CDlgPlaneInfo(CWnd* parent = nullptr) : CDlgCadInfo(CadForm::kPlane, parent) {}
};
class CDlgCylinderInfo : public CDlgCadInfo {
 public:
  explicit CDlgCylinderInfo(CWnd* parent = nullptr) : CDlgCadInfo(CadForm::kCylinder, parent) {}
};
class CDlgConeInfo : public CDlgCadInfo {
 public:
  explicit CDlgConeInfo(CWnd* parent = nullptr) : CDlgCadInfo(CadForm::kCone, parent) {}
};
