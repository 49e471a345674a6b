// Test seam of the Linux side: every sysfs, procfs and udev path is read below this root.
#ifndef MACHINEID_POSIX_TESTING_H
#define MACHINEID_POSIX_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the machine below root instead of "/"; null or "/" restores the real machine. Under any
 * other root the host name comes from <root>/proc/sys/kernel/hostname. */
void MachineIdSetRootForTesting(const char *root);

#ifdef __cplusplus
}
#endif

#endif
