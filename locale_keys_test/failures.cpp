#include "failures.h"

int32_t failures = 0;

void count_failure() {
  if (failures < INT32_MAX) failures++;
}
