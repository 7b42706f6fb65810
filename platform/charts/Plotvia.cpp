#include "Plotvia.h"
