/* Resource identifiers of the Windows resource script. Plain #defines: windres reads this too. */
#ifndef RESOURCE_H
#define RESOURCE_H

#define IDI_KYRTESSRA 101

/* Setting defaults. */
#define IDS_LONG_LOCKINGCODES 1000
#define IDS_SHORT_LOCKINGCODES 1001
#define IDS_DISK_ID 1002
#define IDS_MAC_ADDRESS 1003
#define IDS_IDKEY 1004
#define IDS_SEND_MAIL 1005
#define IDS_MAILTO 1006
#define IDS_FULLMODE 1007

#endif
