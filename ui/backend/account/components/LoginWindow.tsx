// The login window's page: the brand panel on the left, the e-mail login form on the right.

import { useRef, useState, type FormEvent, type MouseEvent } from "react";
import { errorMessageOf } from "@/widgets";
import { canSubmitLogin } from "../model/profile";
import { closeOwnWindow, dragOwnWindow, emailLogin } from "../wiring/session";
import "./account.css";

/** Presses on the panel itself (not on a control) move the window. */
function dragOnPress(event: MouseEvent<HTMLElement>) {
  if (event.button === 0) dragOwnWindow();
}

function LoginForm() {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [agreed, setAgreed] = useState(false);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A second press before the first one's render still sees the login under way.
  const underWay = useRef(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (underWay.current || !canSubmitLogin(email, password, agreed)) return;
    underWay.current = true;
    setError(null);
    setRunning(true);
    try {
      await emailLogin(email, password);
      closeOwnWindow();
    } catch (failure) {
      setError(errorMessageOf(failure, "登录失败"));
    } finally {
      underWay.current = false;
      setRunning(false);
    }
  }

  return (
    <form className="login-form" onSubmit={(event) => void submit(event)} noValidate>
      <input
        className="login-form__field"
        type="email"
        placeholder="邮箱"
        autoFocus
        autoComplete="email"
        spellCheck={false}
        value={email}
        onChange={(event) => setEmail(event.target.value)}
      />
      <div className="login-form__password">
        <input
          className="login-form__field"
          type={showPassword ? "text" : "password"}
          placeholder="密码"
          autoComplete="off"
          spellCheck={false}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <button
          type="button"
          className="login-form__eye"
          aria-label={showPassword ? "隐藏密码" : "显示密码"}
          title={showPassword ? "隐藏密码" : "显示密码"}
          onClick={() => setShowPassword((shown) => !shown)}
        >
          {showPassword ? "◡" : "◉"}
        </button>
      </div>
      <label className="login-form__agree">
        <input type="checkbox" checked={agreed} onChange={(event) => setAgreed(event.target.checked)} />
        <span>
          <b>自动注册,首次使用无需注册</b> 你的创作内容与素材保存在本地项目目录,不上传服务器。
        </span>
      </label>
      <button type="submit" className="login-form__submit" disabled={running || !canSubmitLogin(email, password, agreed)}>
        {running ? "登录中…" : "登录/注册"}
      </button>
      {error !== null && (
        <div className="login-form__error" role="alert">
          {error}
        </div>
      )}
    </form>
  );
}

export function LoginWindow() {
  return (
    <div className="login-window">
      <div className="login-window__brand" data-drag-region="" onMouseDown={dragOnPress}>
        <div className="login-window__product">Parvel 2</div>
        <div className="login-window__slogan">创作 · 生成 · 编排</div>
        <div className="login-window__foot">
          把灵感连成工作流
          <br />
          图像 · 视频 · 音频,都在一块画布上
        </div>
      </div>
      <div className="login-window__main">
        <button type="button" className="login-window__close" aria-label="关闭" title="关闭" onClick={closeOwnWindow}>
          ×
        </button>
        <h1 className="login-window__heading">欢迎回来</h1>
        <p className="login-window__lead">登录后继续使用 Parvel 2</p>
        <LoginForm />
      </div>
    </div>
  );
}
