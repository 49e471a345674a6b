// Test seam of the Linux side: every sysfs, procfs and udev path is read below this root.
#ifndef MACHINEID_POSIX_TESTING_H
#define MACHINEID_POSIX_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the machine below root instead of "/"; null or "/" restores the real machine. Under any
 * other root the host name comes from <root>/proc/sys/kernel/hostname. */
void MachineIdSetRootForTesting(const char *root);

/* Makes every open of the machine path machinePath (below the root as set now; "*" for every file
 * and folder) fail with errno error, as an exhausted or refusing machine would; null ends it. */
void MachineIdFailOpenForTesting(const char *machinePath, int error);

#ifdef __cplusplus
}
#endif

#endif
