#pragma once
// The game's main state asset; always the first entry of the store's save list (DataSO_0.sdata).

#include "framework/persistence/BaseDataSO.h"

class DataSO : public Telvo::BaseDataSO {};
