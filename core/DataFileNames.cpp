#include "core/DataFileNames.h"

DataFileNames dataFileNames;
int languageIndex = 0;
std::string speechPath;
std::string musicPath;
std::string cdRoot;
