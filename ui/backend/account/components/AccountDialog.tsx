// The profile and password dialogs: one form each, the request's error shown in the dialog.

import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { errorMessageOf, pushEscapeHandler, showToast } from "@/widgets";
import { AccountMessage, profileChanges, type UserProfile } from "../model/profile";
import { changePassword, updateProfile } from "../wiring/session";

export type AccountDialogKind = "profile" | "password";

interface DialogFrameProps {
  title: string;
  busy: boolean;
  error: string | null;
  onSubmit: () => Promise<void>;
  onClose: () => void;
  children: ReactNode;
}

/** The dialog around a form: Escape, the backdrop and "取消" close it; one request at a time. */
function DialogFrame({ title, busy, error, onSubmit, onClose, children }: DialogFrameProps) {
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  useEffect(
    () =>
      pushEscapeHandler((event) => {
        event.preventDefault();
        onCloseRef.current();
      }),
    [],
  );
  function submit(event: FormEvent) {
    event.preventDefault();
    if (!busy) void onSubmit();
  }
  return (
    <div
      className="account-dialog__backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <form className="account-dialog" role="dialog" aria-modal="true" aria-label={title} onSubmit={submit}>
        <div className="account-dialog__title">{title}</div>
        {children}
        {error !== null && (
          <div className="account-dialog__error" role="alert">
            {error}
          </div>
        )}
        <div className="account-dialog__actions">
          <button type="button" onClick={onClose}>
            取消
          </button>
          <button type="submit" className="account-dialog__save">
            {busy ? "处理中…" : "保存"}
          </button>
        </div>
      </form>
    </div>
  );
}

/** Runs a dialog's request once at a time and keeps its failure for display. */
function useDialogRequest(run: () => Promise<void>) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  async function submit() {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await run();
    } catch (failure) {
      setError(errorMessageOf(failure, "操作失败"));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }
  return { busy, error, setError, submit };
}

function ProfileDialog({ user, onSaved, onClose }: { user: UserProfile | null; onSaved: () => void; onClose: () => void }) {
  const [nickname, setNickname] = useState(user?.nickname ?? "");
  const [phone, setPhone] = useState(user?.phone ?? "");
  const request = useDialogRequest(async () => {
    await updateProfile(profileChanges(nickname, phone));
    showToast("success", AccountMessage.PROFILE_SAVED);
    onSaved();
    onClose();
  });
  return (
    <DialogFrame title="编辑资料" busy={request.busy} error={request.error} onSubmit={request.submit} onClose={onClose}>
      <label className="account-dialog__row">
        昵称
        <input autoFocus placeholder="2-32 位,中英文、数字、_ 或 -" value={nickname} onChange={(event) => setNickname(event.target.value)} />
      </label>
      <label className="account-dialog__row">
        邮箱
        <input readOnly value={user?.email ?? ""} />
      </label>
      <label className="account-dialog__row">
        手机号
        <input type="tel" placeholder="可留空" value={phone} onChange={(event) => setPhone(event.target.value)} />
      </label>
    </DialogFrame>
  );
}

function PasswordDialog({ onClose }: { onClose: () => void }) {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const request = useDialogRequest(async () => {
    if (next.trim() === "") throw new Error(AccountMessage.NEW_PASSWORD_REQUIRED);
    await changePassword(next, current === "" ? null : current);
    showToast("success", AccountMessage.PASSWORD_CHANGED);
    onClose();
  });
  return (
    <DialogFrame title="修改密码" busy={request.busy} error={request.error} onSubmit={request.submit} onClose={onClose}>
      <label className="account-dialog__row">
        当前密码
        <input type="password" autoFocus autoComplete="off" value={current} onChange={(event) => setCurrent(event.target.value)} />
      </label>
      <label className="account-dialog__row">
        新密码
        <input type="password" autoComplete="off" placeholder="8-64 位" value={next} onChange={(event) => setNext(event.target.value)} />
      </label>
    </DialogFrame>
  );
}

export function AccountDialog(props: { kind: AccountDialogKind; user: UserProfile | null; onSaved: () => void; onClose: () => void }) {
  return props.kind === "profile" ? <ProfileDialog user={props.user} onSaved={props.onSaved} onClose={props.onClose} /> : <PasswordDialog onClose={props.onClose} />;
}
