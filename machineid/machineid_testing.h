// Test seams of the identification component shared by both platforms.
#ifndef MACHINEID_TESTING_H
#define MACHINEID_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the hardware key ID list of the build (comma list of "vvvv:pppp"); null restores it. */
void MachineIdSetHardwareKeyIdsForTesting(const char *list);

#ifdef __cplusplus
}
#endif

#endif
