# The controller's working folder, as the process has it: the folder ansible-playbook was started
# in. lookup('env', 'PWD') is the shell's word for it, stale after a cd by a program that does not
# update it and unset under env -i; a pipe lookup runs in the playbook's folder instead.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = """
name: kyrtessra_cwd
short_description: the controller's working folder
description:
  - The folder ansible-playbook runs in (os.getcwd()), for default paths of files written on the
    controller.
"""

import os

from ansible.errors import AnsibleLookupError
from ansible.plugins.lookup import LookupBase


class LookupModule(LookupBase):
    def run(self, terms, variables=None, **kwargs):
        try:
            return [os.getcwd()]
        except OSError as error:
            raise AnsibleLookupError("the working folder cannot be found: %s" % error)
