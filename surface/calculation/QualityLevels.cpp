/*
 * Holds one settings record per level and copies values between the records, the form fields and
 * the settings file. Construction only notes the path, so the records keep their defaults until
 * LoadAll runs. Edits through Record or StoreFields stay in memory until SaveAll.
 */
#include "surface/calculation/QualityLevels.h"

QualityLevels::QualityLevels(const char* path) { path_ = path; }

void QualityLevels::LoadAll() {
  for (C3DQualitySettings& record : records_) record.Load(path_.c_str());
}

bool QualityLevels::SaveAll(MString* error) const {
  for (const C3DQualitySettings& record : records_) {
    // The first failed write ends the loop, so later levels are not attempted.
    if (!record.SaveLevel(path_.c_str())) {
      if (error != nullptr)
        error->Format("The quality settings could not be written to %s.", path_.c_str());
      return false;
    }
  }
  return true;
}

C3DQualitySettings& QualityLevels::Record(uint32_t level) {
  return records_[level < C3DQualitySettings::kLevelCount ? level : 0];
}

const C3DQualitySettings& QualityLevels::Record(uint32_t level) const {
  return records_[level < C3DQualitySettings::kLevelCount ? level : 0];
}

QualityFields QualityLevels::FieldsOf(const C3DQualitySettings& record) {
  QualityFields fields;
  fields.xyResolution = record.GetXyResolution();
  fields.zResolution = record.GetZResolution();
  fields.reduction = record.GetReduction() ? 1 : 0;
  fields.tolerance = record.GetTolerance();
  fields.iterations = record.GetIterations();
  fields.angle = record.GetAngle();
  fields.bufferSize = record.GetBufferSize();
  return fields;
}

// Does no range check of its own, so callers pass values already validated; any nonzero reduction,
// such as 2, is passed on as true.
void QualityLevels::StoreFields(const QualityFields& fields, C3DQualitySettings& record) {
  record.SetXyResolution(fields.xyResolution);
  record.SetZResolution(fields.zResolution);
  record.SetReduction(fields.reduction != 0);
  record.SetTolerance(fields.tolerance);
  record.SetIterations(fields.iterations);
  record.SetAngle(fields.angle);
  record.SetBufferSize(fields.bufferSize);
}
