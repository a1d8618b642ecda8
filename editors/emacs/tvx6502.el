;;; tvx6502.el --- compilation-mode knows the error lines of tvx6502  -*- lexical-binding: t -*-

;; The 65C02 assembler of tvkit reports each error as
;;   file: Line n: Error e:  message
;; under the listing line and a caret line, and each warning as
;;   file: Line n: Warning w:  message
;; With this entry M-x compile
;; (tvx6502 prog, or make) and M-x next-error jump to the file and line of
;; each error and warning (a warning is shown as one), INCLUDE files
;; included.  The carriage returns of the CR LF line ends do not disturb the
;; match.
;;
;; Install: put this file on `load-path' and add (require 'tvx6502) to the
;; init file, or load it with (load "/path/to/tvx6502.el").

;;; Code:

(require 'compile)

(add-to-list 'compilation-error-regexp-alist-alist
             '(tvx6502
               "^\\([^\n]+?\\): Line \\([0-9]+\\): \\(?:Error\\|\\(Warning\\)\\) [0-9]+:  "
               1 2 nil (3)))
(add-to-list 'compilation-error-regexp-alist 'tvx6502)

(provide 'tvx6502)
;;; tvx6502.el ends here
