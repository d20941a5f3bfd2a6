#pragma once
// The mask lists of Calculate 3D and Create Polylines: the rows of a MaskChoiceModel put into a
// check list box (one item per mask, its item data the mask index, checked as the mask's check
// mark), and the masks of the items the user checked read back in list order.
#include <cstdint>
#include <vector>

class CCheckListBox;
class MaskChoiceModel;

void FillMaskList(CCheckListBox& list, const MaskChoiceModel& model);
std::vector<uint16_t> CheckedMasks(const CCheckListBox& list);
