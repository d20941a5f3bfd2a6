#pragma once
// MCadModelSource: what holds a CAD model (the project document), as the modes of the views
// reach it through the document an engine names (IVEngine's hint source). The document lives
// above this folder, so it implements the interface and the modes ask for it by cross-cast.
class MCadModel;

class MCadModelSource {
 public:
  // The held model; null when there is none.
  virtual MCadModel* GetModel() const = 0;

 protected:
  ~MCadModelSource() = default;
};
