;; Reads an assembler output in compilation-mode with the kit's entry only,
;; then jumps from error to error as a user would (first-error, next-error)
;; and prints, per error, the file and line it landed on and the text of that
;; line, with " (warning)" after a warning's.
;;   emacs --batch -Q -l <editors>/emacs/tvx6502.el -l jumps.el <output>
(setq compilation-error-regexp-alist '(tvx6502))
(let ((output (find-file-noselect (car command-line-args-left)))
      (top default-directory))
  (setq command-line-args-left nil)
  (with-current-buffer output (compilation-mode))
  (setq next-error-last-buffer output)
  (condition-case nil
      (progn
        (first-error)
        (while t
          (with-current-buffer (window-buffer (selected-window))
            (goto-char (window-point (selected-window)))
            (princ (format "%s:%d:%s%s\n" (file-relative-name (buffer-file-name) top)
                           (line-number-at-pos)
                           (buffer-substring-no-properties (line-beginning-position) (line-end-position))
                           (with-current-buffer output
                             (let ((message (get-text-property compilation-current-error 'compilation-message)))
                               (if (and message (= (compilation--message->type message) 1)) " (warning)" ""))))))
          (next-error)))
    (user-error nil)))
