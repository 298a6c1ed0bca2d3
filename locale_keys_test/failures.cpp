/*
 * Holds the failure count, which stays put at its maximum.
 */
#include "failures.h"

int32_t failures = 0;
FILE* report_file = stderr;

void count_failure() {
  if (failures < INT32_MAX) failures++;
}
