#pragma once
// ProjectQuestionDialogs: the questions the project record asks while it reads a project,
// answered by the Duplicate Images and Remove Files From Project dialogs. The program installs
// one (SetProjectQuestions) once its windows exist.
#include "project/MProjectData.h"

class ProjectQuestionDialogs : public ProjectQuestions {
 public:
  // The Duplicate Images dialog when the list holds any image.
  void ShowDuplicateImages(const std::vector<DuplicateImage>& duplicates) override;
  // The Remove Files From Project dialog → true for Yes.
  bool ConfirmRemoveMissingFiles(const std::vector<MString>& missing) override;
};
